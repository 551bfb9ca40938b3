// ProgressCtl: the progress bar.
#pragma once

#include "platform/ui/control.h"

namespace plat {

class ProgressCtl : public Control {
public:
    void SetRange(int low, int high);
    // Returns the previous position.
    int SetPos(int pos);
    int GetPos() const;
};

}  // namespace plat
