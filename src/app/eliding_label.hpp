#pragma once

#include <QLabel>
#include <QString>
#include <Qt>

namespace vireloup::app {

// A one-line label that never asks for more width than it is given: a text
// too long for it (a deep project path, a long folder name) is shown
// shortened with "…" at `mode`, the whole text in its tooltip. text() stays
// the whole text, so the window's texts are what they are.
class ElidingLabel final : public QLabel {
public:
    explicit ElidingLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    // The text as it is painted at the label's present width.
    [[nodiscard]] QString shown_text() const;
    // What its tooltip shows: the whole text when it is shortened, else "".
    [[nodiscard]] QString whole_text_tip() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    Qt::TextElideMode mode_;
};

} // namespace vireloup::app
