/*
 * Checks one input text and returns the first message that applies. A custom validator takes over
 * completely; otherwise the required check comes first and the check for the input kind second.
 */
#include "commons/validation.h"

#include "commons/locator.h"
#include "commons/utils/integer_text.h"
#include "l10n/l10n.h"

#include <QRegularExpression>

// Expects the text already trimmed. A domain label has at most 1 + 61 + 1 = 63 characters and
// neither starts nor ends with a hyphen. The dotted part may be absent, so "user@localhost"
// matches.
bool isEmailAddress(const QString &text)
{
    // The syntax browsers accept for e-mail inputs.
    static const QRegularExpression address(
        QStringLiteral(R"(^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)"
                       R"((?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$)"));
    return address.match(text).hasMatch();
}

std::optional<QString> validateInput(const QString &text, const ValidationRules &rules)
{
    if (rules.validator)
        return rules.validator(text);
    if (rules.isRequired && text.isEmpty()) {
        // Returns at once, so an empty required field without a message skips the input kind check
        // too.
        if (rules.requiredMessage.isEmpty())
            return std::nullopt;
        return rules.requiredMessage;
    }
    // Also none for an empty text, which is why the integer cases test for emptiness before they
    // report an error.
    const auto integer = parseInteger(text);
    switch (rules.inputKind) {
    case InputKind::text:
        break;
    case InputKind::email:
        // Surrounding blanks are not part of the address: forms trim them before sending.
        if (!isEmailAddress(text.trimmed()))
            return locator().get<L10n>().errorEmailWrongFormat();
        break;
    case InputKind::unsignedInteger:
        if (!text.isEmpty() && !integer)
            return QStringLiteral("\"%1\" is not a valid integer").arg(text);
        break;
    case InputKind::signedInteger:
        if (!text.isEmpty() && (!integer || *integer < 0))
            return QStringLiteral("\"%1\" is not a valid signed integer").arg(text);
        break;
    }
    return std::nullopt;
}
