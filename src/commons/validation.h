#pragma once

#include <QString>

#include <functional>
#include <optional>

// What a text input accepts, checked when its form is submitted.
enum class InputKind { text, email, unsignedInteger, signedInteger };

using Validator = std::function<std::optional<QString>(const QString &text)>;

struct ValidationRules {
    bool isRequired = false;
    QString requiredMessage; // an empty required field without a message counts as valid
    InputKind inputKind = InputKind::text;
    Validator validator; // replaces every built-in check when set
};

// The validation message for `text`, or none when it is valid.
std::optional<QString> validateInput(const QString &text, const ValidationRules &rules);

bool isEmailAddress(const QString &text);
