/*
 * Copies a secret and later clears the clipboard if its text still has the same digest.
 */
#include "commons/platform/secret_copy.h"

#include "commons/locator.h"
#include "commons/platform/clock.h"
#include "commons/platform/pickers.h"

#include <QCryptographicHash>

namespace {

QByteArray digestOf(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

void copySecret(const QString &secret)
{
    locator().get<Clipboard>().setText(secret);
    // The digest is computed now and captured by value, so the callback does not hold the secret.
    locator().get<Clock>().callAfter(secretClipboardLifetime, [digest = digestOf(secret)] {
        Clipboard &clipboard = locator().get<Clipboard>();
        if (digestOf(clipboard.text()) == digest)
            clipboard.clear();
    });
}
