#pragma once

#include <QString>

#include <optional>

// Why a picked file cannot be an App Store Connect private key (.p8).
enum class PrivateKeyProblem { unreadable, tooLarge, notPem };

// Checked before anything is sent, so that a wrong file is never uploaded. The
// file's content is read only here and kept nowhere.
std::optional<PrivateKeyProblem> checkPrivateKeyFile(const QString &path);

inline constexpr qint64 privateKeySizeLimit = 64 * 1024;
