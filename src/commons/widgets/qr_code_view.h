#pragma once

#include <QString>
#include <QWidget>

#include <vector>

// A QR code of a text, dark on a white square with the usual quiet zone, drawn
// at whatever size the layout gives it.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(QWidget *parent = nullptr);

    void setText(const QString &text);
    // The modules of the code, row by row (true: dark); empty without a text.
    const std::vector<std::vector<bool>> &modules() const { return m_modules; }

    QSize sizeHint() const override { return {200, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<std::vector<bool>> m_modules;
};
