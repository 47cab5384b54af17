// Dbscope's grid: columns without a stored width fit every value their type can hold.
#include "window_fixture.h"

#include <QStyle>

namespace {

using windowtest::DbscopeWindow;

// Small numbers in the first rows; the widest values of each type in the last.
const char* const NumbersSchema =
    "CREATE TABLE NUMS (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, N INTEGER, B BIGINT, M NUMERIC(9,2),"
    " D DATE, T TIMESTAMP, NAME VARCHAR(60));"
    "SET TERM ^ ;"
    "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN"
    "  WHILE (I < 300) DO BEGIN"
    "    INSERT INTO NUMS VALUES (:I, 1, :I, 2, 0.5, '2024-01-01', '2024-01-01 10:00', 'a');"
    "    I = I + 1; END "
    "END^"
    "SET TERM ; ^"
    "INSERT INTO NUMS VALUES (300, -32768, -2147483648, -9223372036854775808, -21474836.48,"
    " '2024-12-31', '2024-12-31 23:59:59.9999', 'a rather long name that fills the column');"
    "COMMIT;";

TEST_F(DbscopeWindow, ColumnsWithoutAStoredWidthFitTheWidestValueOfTheirType)
{
    testsupport::TestDatabase numbers(NumbersSchema);
    Start({}, "numbers = " + numbers.location() + "\r\n");
    SelectTable("numbers", "NUMS");
    for (const char* mode : {"query mode", "table mode"}) {
        SCOPED_TRACE(mode);
        form->DBGrid1->scrollToBottom();
        QCoreApplication::processEvents();
        const QAbstractItemModel& model = *form->DBGrid1->model();
        ASSERT_EQ(model.rowCount(), 300);
        ASSERT_EQ(model.index(299, 2).data().toString(), "-2147483648");
        const QFontMetrics metrics = form->DBGrid1->fontMetrics();
        // What the item delegate leaves for the text of a cell.
        const int margins = 2 * (form->DBGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                                       form->DBGrid1) + 1);
        for (int column = 0; column + 1 < model.columnCount(); ++column) {
            const QString widest = model.index(299, column).data().toString();
            EXPECT_LE(metrics.horizontalAdvance(widest) + margins, form->DBGrid1->ColumnWidth(column))
                << form->DBGrid1->ColumnFieldName(column).toStdString() << " " << widest.toStdString();
        }
        // A text column is sized to its first rows.
        const int name = model.columnCount() - 1;
        EXPECT_LT(form->DBGrid1->ColumnWidth(name), metrics.horizontalAdvance(model.index(299, name).data().toString()));
        form->Allow_Edits_CheckBox->click();
    }
    EXPECT_TRUE(errorBox.Messages.empty());
}

} // namespace
