#pragma once

#include <QWidget>

// The backdrop of the sign-in, questionnaire and home screens: a dark blue glow
// slightly above the middle of the widget, fading to black.
class RadialBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit RadialBackdrop(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
