/*
 * Turns the first line and column named in an error message into an offset in the statement,
 * counting both from 1.
 */
#include "ErrorPosition.h"

#include <QRegularExpression>
#include <QStringList>

std::optional<int> ErrorOffset(const QString& statement, const QString& message)
{
    static const QRegularExpression where(QStringLiteral("line (\\d+), column (\\d+)"));
    const auto match = where.match(message);
    if (!match.hasMatch())
        return std::nullopt;
    const int line = match.captured(1).toInt();
    const int column = match.captured(2).toInt();
    const QStringList lines = statement.split(QLatin1Char('\n'));
    if (line < 1 || line > lines.size() || column < 1 || column > lines[line - 1].size() + 1)
        return std::nullopt;
    int offset = column - 1;
    for (int i = 0; i < line - 1; ++i)
        offset += static_cast<int>(lines[i].size()) + 1;
    return offset;
}
