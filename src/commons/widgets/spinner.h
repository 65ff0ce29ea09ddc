#pragma once

#include <QWidget>

class QTimer;

// An indeterminate circular progress indicator in the accent colour.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size = 24, int strokeWidth = 2, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_strokeWidth;
    int m_angle = 0;
    QTimer *m_timer;
};
