// Sign-in, token refresh, registration, the account and the onboarding questionnaire.

#include "http_util.h"
#include "service.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

const QRegularExpression emailPattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
const QRegularExpression usernamePattern(QStringLiteral(R"(^[\w.@+-]{1,150}$)"));

// Copies chosen fields instead of passing the stored record on, which also holds the password hash
// and the onboarding answers.
QJsonObject publicUser(const QJsonObject &user)
{
    return {{"username", user.value(u"username")}, {"email", user.value(u"email")}, {"type", user.value(u"type")}};
}

// Built on the first call and shared from then on. The questionnaire route sends this array and
// postAnswers validates against it, so the ids offered and the ids accepted cannot drift apart.
const QJsonArray &onboardingQuestions()
{
    static const QJsonArray questions = [] {
        const QList<std::pair<QString, QStringList>> texts{
            {"How did you hear about Tarnix?", {"A friend or colleague", "A search engine", "Social media", "Other"}},
            {"What do you build with Flutter?", {"Personal projects", "Apps for my company", "Apps for clients"}},
            {"Which system do you develop on?", {"Linux", "Windows", "macOS"}},
        };
        QJsonArray result;
        int answerId = 0;
        for (int index = 0; index < texts.size(); ++index) {
            QJsonArray answers;
            // Answer ids run on across the questions instead of restarting: the first question has
            // 1 to 4, the second 5 to 7, the third 8 to 10. Inserting a text shifts the ids after
            // it, while accounts keep the ids they were saved with.
            for (const QString &answer : texts.at(index).second)
                answers.append(QJsonObject{{"id", ++answerId}, {"answer", answer}});
            result.append(QJsonObject{{"id", index + 1}, {"question", texts.at(index).first}, {"answers", answers}});
        }
        return result;
    }();
    return questions;
}

// Finds the account whose e-mail address is `email` (caller holds the lock).
const QJsonObject *userByEmail(const Store &store, const QString &email)
{
    // Users are keyed by username, so an address needs a scan over them. The returned pointer
    // leads into the store: use it, or copy from it, before the lock is released.
    for (const QJsonObject &user : store.users) {
        if (user.value(u"email").toString().compare(email, Qt::CaseInsensitive) == 0)
            return &user;
    }
    return nullptr;
}

void signIn(Service &service, const httplib::Request &request, httplib::Response &response)
{
    const auto body = Http::jsonBody(request, response);
    if (!body)
        return;
    FieldCheck check(*body);
    const QString email = check.text("email");
    const QString password = check.text("password");
    if (check.hasErrors())
        return check.reject(response);

    // A copy, because the pointer found under the lock must not be used after it is released. It
    // stays empty when no account has the address.
    QJsonObject user;
    {
        const auto lock = service.store.lock();
        if (const QJsonObject *found = userByEmail(service.store, email))
            user = *found;
    }
    // Hashing takes a while: other requests go on meanwhile.
    if (user.isEmpty() || !Passwords::matches(password, user.value(u"password").toObject())) {
        // An unknown address and a wrong password get the same message, so the text does not tell
        // which of the two was wrong.
        return Http::json(response, 400,
                          QJsonObject{{"non_field_errors", QJsonArray{"Unable to log in with provided credentials."}}});
    }
    Http::json(response, 200,
               QJsonObject{{"token", service.signer.issue(user.value(u"username").toString(),
                                                          user.value(u"email").toString())}});
}

void refresh(Service &service, const httplib::Request &request, httplib::Response &response)
{
    const auto input = service.authenticateWithBody(request, response);
    if (!input)
        return;
    FieldCheck check(input->body);
    const QString token = check.text("token");
    if (check.hasErrors())
        return check.reject(response);
    const TokenSigner::Verified verified = service.signer.verify(token);
    if (verified.check == TokenSigner::Check::expired)
        return Http::json(response, 400, QJsonObject{{"non_field_errors", QJsonArray{"Signature has expired."}}});
    // Past this point the token is valid; the username it carries is not used before.
    if (verified.check != TokenSigner::Check::valid)
        return Http::json(response, 400, QJsonObject{{"non_field_errors", QJsonArray{"Error decoding signature."}}});

    const auto lock = service.store.lock();
    // The account is looked up again because a token can name a user the store does not hold. The
    // new token takes its address from the store, not from the old token.
    const QJsonObject user = service.store.users.value(verified.username);
    if (user.isEmpty())
        return Http::json(response, 400, QJsonObject{{"non_field_errors", QJsonArray{"User not found."}}});
    Http::json(response, 200,
               QJsonObject{{"token", service.signer.issue(verified.username, user.value(u"email").toString())}});
}

// Each rule is tested on its own, without stopping at the first failure: "1234567" breaks both the
// length rule and the digits rule. Nothing is added when the field already has an error.
void checkPassword(FieldCheck &check, const QString &password, const QString &username)
{
    if (check.hasError("password"))
        return;
    if (password.size() < 8)
        check.error("password", QStringLiteral("This password is too short. It must contain at least 8 characters."));
    static const QRegularExpression digits(QStringLiteral(R"(^\d+$)"));
    if (digits.match(password).hasMatch())
        check.error("password", QStringLiteral("This password is entirely numeric."));
    // Only equality counts, ignoring case: "JaneDoe99" is refused for the username "janedoe99",
    // "JaneDoe99x" is not. An empty username is left out of the comparison.
    if (!username.isEmpty() && password.compare(username, Qt::CaseInsensitive) == 0)
        check.error("password", QStringLiteral("The password is too similar to the username."));
}

// Works in two stages: format checks and hashing without the lock, then the uniqueness checks and
// the insertion under it. Errors of both stages gather in one FieldCheck, so a bad password and a
// taken username are reported together.
void registerAccount(Service &service, const httplib::Request &request, httplib::Response &response)
{
    const auto body = Http::jsonBody(request, response);
    if (!body)
        return;
    FieldCheck check(*body);
    const QString username = check.text("username");
    const QString email = check.text("email").trimmed();
    const QString password = check.text("password");

    if (!check.hasError("username") && !usernamePattern.match(username).hasMatch())
        check.error("username", QStringLiteral("Enter a valid username. This value may contain only letters, "
                                               "numbers, and @/./+/-/_ characters."));
    if (!check.hasError("email") && !emailPattern.match(email).hasMatch())
        check.error("email", QStringLiteral("Enter a valid email address."));
    checkPassword(check, password, username);
    // Hashed before the store is locked: other requests go on meanwhile.
    const QJsonObject passwordHash = check.hasErrors() ? QJsonObject() : Passwords::hash(password);

    // Held from the uniqueness checks to the save. If it were released in between, two requests at
    // once could both find the same name free.
    const auto lock = service.store.lock();
    if (!check.hasError("username") && service.store.users.contains(username))
        check.error("username", QStringLiteral("A user with that username already exists."));
    if (!check.hasError("email") && userByEmail(service.store, email))
        check.error("email", QStringLiteral("A user with that email already exists."));
    // This also covers the errors of the first stage, for which no hash was made, so a record
    // without a password hash is not stored.
    if (check.hasErrors())
        return check.reject(response);

    // The address is stored in lower case, while the username keeps its spelling and serves as the
    // key.
    const QJsonObject user{
        {"username", username}, {"email", email.toLower()}, {"type", "Free"}, {"password", passwordHash}};
    service.store.users.insert(username, user);
    service.store.save();
    Http::json(response, 201, publicUser(user));
}

void postAnswers(Service &service, const httplib::Request &request, httplib::Response &response)
{
    const auto input = service.authenticateWithBody(request, response);
    if (!input)
        return;
    const QString &username = input->username;
    const QJsonObject &body = input->body;
    const QJsonArray answers = body.value(u"answers").toArray();
    const QJsonArray &questions = onboardingQuestions();
    // Equal lengths keep the loop's index within both arrays. The explicit array test is there
    // because toArray gives an empty array for a value of another type.
    bool valid = body.value(u"answers").isArray() && answers.size() == questions.size();
    for (int index = 0; valid && index < answers.size(); ++index) {
        const QJsonArray choices = questions.at(index).toObject().value(u"answers").toArray();
        // Answers are matched by position, in the order of the questions: [2, 5, 9] is accepted,
        // but [5, 2, 9] fails at once because 5 is not a choice of the first question. Ids must be
        // JSON numbers, so "2" as a string is refused.
        valid = std::any_of(choices.begin(), choices.end(), [&](const QJsonValue &choice) {
            return answers.at(index).isDouble() && choice.toObject().value(u"id") == answers.at(index);
        });
    }
    if (!valid) {
        return Http::json(response, 400, QJsonObject{{"answers", QJsonArray{"Choose one answer for each question."}}});
    }
    const auto lock = service.store.lock();
    // A reference into the store, so the insert below changes the saved record itself; it must not
    // outlive the lock. Sending answers again replaces the earlier ones.
    QJsonObject &user = service.store.users[username];
    user.insert("onboarding_answers", answers);
    service.store.save();
    Http::json(response, 201, QJsonObject{{"answers", answers}});
}

} // namespace

// The handlers keep a reference to the service, which must therefore stay alive and in place for
// as long as the server can call them.
void registerAccountRoutes(Service &service)
{
    httplib::Server &server = service.server;
    server.Post("/api-token-auth/", [&](const auto &request, auto &response) { signIn(service, request, response); });
    server.Post("/api-token-refresh/",
                [&](const auto &request, auto &response) { refresh(service, request, response); });
    server.Post("/api/v1/register/",
                [&](const auto &request, auto &response) { registerAccount(service, request, response); });
    server.Get("/api/v1/my-account/", [&](const auto &request, auto &response) {
        const auto username = service.authenticate(request, response);
        // Without a username the handler adds nothing, leaving the response as authenticate left
        // it.
        if (!username)
            return;
        const auto lock = service.store.lock();
        Http::json(response, 200, publicUser(service.store.users.value(*username)));
    });
    server.Get("/api/v1/onboarding-questions/", [&](const auto &request, auto &response) {
        if (service.authenticate(request, response))
            Http::json(response, 200, onboardingQuestions());
    });
    server.Post("/api/v1/onboarding-answers/",
                [&](const auto &request, auto &response) { postAnswers(service, request, response); });
}
