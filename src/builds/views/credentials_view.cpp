/*
 * Builds a selectable rich text label with a fixed introduction and one line for each row that
 * credentialRows makes from the connection model and the relay host in the settings. The label has
 * no parent, so the caller has to take ownership of it.
 */
#include "builds/views/credentials_view.h"

#include "builds/connection_rows.h"
#include "commons/settings.h"

#include <QLabel>

QWidget *credentialsView(const BuildConnectModel &model)
{
    // The values come from the service: escaped, so that they read as written.
    QString html = QStringLiteral("Failed to start Rustdesk automatically. Try to install rustdesk or connect manually "
                                  "with the following information.<br><br>");
    QStringList lines;
    for (const ConnectionRow &row : credentialRows(model, settings().rustdeskRelayHost))
        lines.append(row.label.toHtmlEscaped() + QStringLiteral("<b>") + row.value.toHtmlEscaped()
                     + QStringLiteral("</b>"));
    // Joined, so that no break trails the last row.
    html += lines.join(QStringLiteral("<br>"));
    auto *label = new QLabel;
    label->setObjectName("credentialsLabel");
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: white; font-size: 18px;"));
    return label;
}
