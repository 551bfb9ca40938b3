/*
 * Makes the text and picture labels of a dialog from their template items, and lets StaticCtl
 * change a picture later.
 */
#include "platform/ui/static_ctl.h"

#include "platform/ui/control_kinds.h"

#include <QLabel>
#include <QPixmap>

namespace plat {

using namespace kinds;

namespace kinds {

QWidget* MakeStatic(QWidget* parent, const res::ItemTemplate& item) {
    auto* label = new QLabel(parent);
    Qt::Alignment h = Qt::AlignLeft;
    // The low four bits of the style hold one value, not flags, so they are compared as a whole.
    // Kind or style is enough, and centring is tested last: an RText item with SS_CENTER comes out
    // centred.
    if (item.kind == res::Kind::RText || (item.style & 0xF) == res::SS_RIGHT) h = Qt::AlignRight;
    if (item.kind == res::Kind::CText || (item.style & 0xF) == res::SS_CENTER) h = Qt::AlignHCenter;
    label->setAlignment(h | ((item.style & res::SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
    // SS_CENTERIMAGE gives unwrapped text in the middle of the height; without it the text wraps
    // from the top.
    label->setWordWrap(!(item.style & res::SS_CENTERIMAGE));
    label->setTextFormat(Qt::PlainText);
    // A sunken edge wins over a plain border when both are set.
    if (item.style & res::SS_SUNKEN ||
        item.ex_style & (res::WS_EX_CLIENTEDGE | res::WS_EX_STATICEDGE))
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    else if (item.style & res::WS_BORDER)
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setFocusPolicy(Qt::NoFocus);
    if (item.style & res::SS_NOTIFY)
        label->installEventFilter(new ControlFilter(label, -1, -1, STN_CLICKED));
    return label;
}

QWidget* MakePicture(QWidget* parent, const res::ItemTemplate& item) {
    auto* label = new QLabel(parent);
    label->setAlignment((item.style & res::SS_CENTERIMAGE) ? Qt::AlignCenter
                                                           : Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    const QPixmap image = res::LoadImage(item.image_id);
    // An image that cannot be loaded leaves an empty label in place.
    if (!image.isNull()) label->setPixmap(image);
    if (item.ex_style & res::WS_EX_CLIENTEDGE) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

}  // namespace kinds

// A null image empties the label; without a label widget nothing happens.
void StaticCtl::SetImage(const QPixmap& image) {
    if (auto* label = qobject_cast<QLabel*>(widget())) {
        if (image.isNull())
            label->clear();
        else
            label->setPixmap(image);
    }
}

}  // namespace plat
