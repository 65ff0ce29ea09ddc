#pragma once

#include <QString>

class QLabel;
class QWidget;

// A label for text from outside the client (the service, the user's files): it is
// shown as written, never read as markup, so a name such as "<b>" stays "<b>".
QLabel *plainLabel(const QString &text = {}, QWidget *parent = nullptr);
