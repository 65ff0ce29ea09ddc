#pragma once

#include <QString>

#include <chrono>

// How long a copied secret may stay on the clipboard.
inline constexpr std::chrono::seconds secretClipboardLifetime{60};

// Puts `secret` on the clipboard and clears the clipboard once the lifetime is
// over, unless something else was copied meanwhile. Only a digest of the secret
// is kept for that check, so the secret itself is not held on to.
void copySecret(const QString &secret);
