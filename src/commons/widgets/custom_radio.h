#pragma once

#include "commons/widgets/controlled_button.h"

#include <QAbstractButton>

// A round selector 15 pixels across: white ring when off, blue ring with a blue
// dot when on. It shows what its controller holds (see ControlledButton).
class CustomRadio : public ControlledButton<QAbstractButton> {
    Q_OBJECT
public:
    explicit CustomRadio(const QString &accessibleName, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {21, 21}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
