#pragma once

#include <QString>

#include <vector>

// The QR code of `text` as rows of modules, true for dark ones, without the quiet
// zone; empty when the text is longer than any QR code holds.
using QrModules = std::vector<std::vector<bool>>;
QrModules qrModules(const QString &text);

// Light modules a reader needs around the code.
constexpr int qrQuietZone = 4;
