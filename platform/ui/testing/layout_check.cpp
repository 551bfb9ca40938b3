/*
 * Checks how the direct children of a window are placed and whether their texts fit, reporting
 * most breaks as non-fatal failures so that one run lists them together. CheckLayout gathers the
 * shown children once, then looks at them singly, against the window and their own text, and after
 * that in pairs for overlap. It reads the geometry as it stands, so the window must be laid out
 * before the call.
 */
#include "platform/ui/testing/layout_check.h"

#include "platform/ui/wnd.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QWidget>

#include <vector>

namespace plat::test {
namespace {

// The text a control shows and the width it has for it (less its mark, arrow or frame).
void ShownText(QWidget* w, const LayoutRules& rules, QString* text, int* room) {
    *room = w->width();
    // A wrapped label normally leaves text empty, which skips the one-line check; its height is
    // checked in CheckLayout instead.
    if (auto* label = qobject_cast<QLabel*>(w);
        label && (rules.wrapped_labels_fit || !label->wordWrap()))
        *text = label->text();
    // The ampersand marks the letter and is not drawn. Of a width of 100, a check box or radio
    // button keeps 78 for its text, another button 92.
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        *text = button->text().remove('&');
        *room -= (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) ? 22 : 8;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        *text = combo->currentText();
        *room -= 22;
    }
}

// A control drawn inside a group box's frame belongs to it and does not overlap it.
bool Holds(QWidget* group, QWidget* w) {
    return qobject_cast<QGroupBox*>(group) && group->geometry().contains(w->geometry());
}

}  // namespace

void CheckLayout(QWidget* window, const LayoutRules& rules) {
    ASSERT_NE(window, nullptr);
    const std::string where = rules.context.empty() ? rules.context : rules.context + ": ";
    const QRect client = window->rect();
    std::vector<QWidget*> shown;
    for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A child that is a window of its own has its geometry in screen coordinates, which cannot
        // be compared with client.
        if (w->isHidden() || w->isWindow()) continue;
        if (rules.skip_unnamed && CtrlIdOf(w) == 0) continue;
        shown.push_back(w);
    }
    for (QWidget* w : shown) {
        const int id = CtrlIdOf(w);
        EXPECT_TRUE(client.contains(w->geometry()))
            << where << "item " << id << " leaves the window";
        QString text;
        int room = 0;
        ShownText(w, rules, &text, &room);
        // A text broken into lines needs room for its longest line.
        for (const QString& line : text.split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts)) {
            EXPECT_LE(w->fontMetrics().horizontalAdvance(line), room)
                << where << "item " << id << " \"" << line.toStdString() << "\" is cut off";
        }
        // A label that wraps its words needs the height of every line it wraps into.
        if (auto* label = qobject_cast<QLabel*>(w);
            label && label->wordWrap() && !rules.wrapped_labels_fit && !label->text().isEmpty() &&
            label->textFormat() != Qt::RichText &&
            !(label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
            // The measuring height is practically unlimited, so the result tells what the text
            // needs: three lines of 15 pixels need a box 45 high. The width can still exceed the
            // box when a single word is wider than it. Rich text is left out above because the
            // font metrics would measure its tags as words.
            const QRect box = label->contentsRect();
            const QRect needed = label->fontMetrics().boundingRect(
                QRect(0, 0, box.width(), 1 << 20), int(Qt::TextWordWrap), label->text());
            EXPECT_TRUE(needed.width() <= box.width() && needed.height() <= box.height())
                << where << "item " << id << " \"" << label->text().toStdString()
                << "\" is cut off: it wraps into " << needed.width() << "x" << needed.height()
                << " pixels in " << box.width() << "x" << box.height();
        }
    }
    for (QWidget* a : shown) {
        for (QWidget* b : shown) {
            // Comparing the pointers takes each pair once and no control with itself. Controls
            // that merely touch pass: one at x 0 with width 50 ends at 49, and its neighbour may
            // start at 50.
            if (a >= b || Holds(a, b) || Holds(b, a)) continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << where << "items " << CtrlIdOf(a) << " and " << CtrlIdOf(b) << " overlap";
        }
    }
}

}  // namespace plat::test
