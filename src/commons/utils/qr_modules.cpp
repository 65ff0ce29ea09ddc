#include "commons/utils/qr_modules.h"

#include <QrCode.hpp>

QrModules qrModules(const QString &text)
{
    try {
        const qrcodegen::QrCode code =
            qrcodegen::QrCode::encodeText(text.toUtf8().constData(), qrcodegen::QrCode::Ecc::LOW);
        QrModules modules(code.getSize(), std::vector<bool>(code.getSize()));
        for (int y = 0; y < code.getSize(); ++y) {
            for (int x = 0; x < code.getSize(); ++x)
                modules[y][x] = code.getModule(x, y);
        }
        return modules;
    } catch (const qrcodegen::data_too_long &) {
        // Longer than any QR code holds: nothing rather than a wrong code.
        return {};
    }
}
