#pragma once

#include <QAbstractButton>

class QLabel;
class QPropertyAnimation;
class QSvgRenderer;

// One way to begin on the welcome page: an image, a title of at most two lines and
// "Start now". The whole card is a button; under the mouse its image grows to 110 %.
class WelcomeCard : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int imageHeight READ imageHeight WRITE setImageHeight)
public:
    static constexpr int restingImageHeight = 150;
    static constexpr int hoveredImageHeight = 165;

    WelcomeCard(const QString &title, const QString &imagePath, const QString &startNow, QWidget *parent = nullptr);

    int imageHeight() const { return m_imageHeight; }
    void setImageHeight(int height);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // The title is wrapped and cut again for the card's new width.
    void resizeEvent(QResizeEvent *event) override;

private:
    void animateImageTo(int height);

    QSvgRenderer *m_image;
    QWidget *m_imageArea;
    QLabel *m_title;
    QPropertyAnimation *m_animation;
    int m_imageHeight = restingImageHeight;
};
