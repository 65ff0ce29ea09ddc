#pragma once

#include <QWidget>

class BuildResults;
class LinkButton;
class QrCodeView;

// The panel of a succeeded ad hoc build: the IPA address as a QR code, a link and
// a copy button. Empty while the address is absent.
class IpaPanel : public QWidget {
    Q_OBJECT
public:
    explicit IpaPanel(BuildResults &results, QWidget *parent = nullptr);

private:
    void render();
    void openLink();
    void copyLink();

    BuildResults &m_results;
    QWidget *m_content;
    QrCodeView *m_qrCode;
    LinkButton *m_link;
};
