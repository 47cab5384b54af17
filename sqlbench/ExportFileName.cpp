/*
 * Makes file names for an export from the statement's text and the chosen name filter.
 */
#include "ExportFileName.h"

#include <QFileInfo>
#include <QRegularExpression>

QString ProposedExportName(const QString& sql)
{
    // The first FROM followed by a name counts; group 1 is a quoted name without its quotes, group
    // 2 a plain one.
    static const QRegularExpression from(QStringLiteral(R"re(\bfrom\s+(?:"([^"]+)"|([A-Za-z][A-Za-z0-9_$]*)))re"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = from.match(sql);
    if (!match.hasMatch())
        return QStringLiteral("result.csv");
    const QString table = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    QString name = table;
    // Characters that file systems refuse are replaced: "A/B" gives A_B.csv.
    name.replace(QRegularExpression(QStringLiteral(R"([/\\:*?"<>|])")), QStringLiteral("_"));
    return name + QStringLiteral(".csv");
}

QString WithFormatExtension(const QString& fileName, const QString& chosenFilter)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + (chosenFilter.startsWith(QStringLiteral("Tab")) ? QStringLiteral(".tsv") : QStringLiteral(".csv"));
}
