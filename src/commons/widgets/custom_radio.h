#pragma once

#include <QAbstractButton>

// A round selector 15 pixels across: white ring when off, blue ring with a blue
// dot when on.
class CustomRadio : public QAbstractButton {
    Q_OBJECT
public:
    explicit CustomRadio(const QString &accessibleName, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {21, 21}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
