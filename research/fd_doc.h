// CFdDoc: fendral32's document. It holds nothing: the research happens in the view, and the
// document is created at start and never loaded or saved.
#pragma once

#include "framework/doc.h"

class CFdDoc : public CDoc {};
