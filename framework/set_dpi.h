// CSetDPI: lays a live dialog out again from its template for a dpi, with the dialog font of
// 9 points at that dpi, and records the layout's stretch and pixels per dialog unit for the
// Dpi_ helpers. One per dialog, page and form view; attached once per window creation.
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace plat::res {
struct DialogTemplate;
}

class CSetDPI {
public:
    CSetDPI() = default;
    ~CSetDPI() { Detach(); }
    CSetDPI(const CSetDPI&) = delete;
    CSetDPI& operator=(const CSetDPI&) = delete;

    // Re-lays out window from template template_id (registered with plat::res::Register)
    // for dpi: client size and each template item matched in order (the walk stops at the
    // first item without a window), each given the font. Detaches first when attached.
    // Nothing happens without the template.
    void Attach(QWidget* window, int template_id, double dpi);
    // The same with the template itself (it must outlive the attachment).
    void Attach(QWidget* window, const plat::res::DialogTemplate* tpl, double dpi);

    // Gives the dialog and its matched items their previous font back and forgets the
    // window. Nothing when not attached.
    void Detach();

    bool IsAttached() const { return !window_.isNull(); }

    // The font made for the dpi (none while detached).
    const std::optional<QFont>& CreatedFont() const { return created_; }

private:
    const plat::res::DialogTemplate* tpl_ = nullptr;
    QPointer<QWidget> window_;
    std::optional<QFont> created_;
    QFont previous_;
};
