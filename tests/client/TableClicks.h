#pragma once
// Clicks on what a record table draws, where a person would click.
#include "common/RecordTable.h"

#include <QTableView>
#include <QTest>

namespace qv::test {

// The button of `key` in `row` ("edit", "menu" …); false when the row shows no such button.
inline bool clickAction(RecordTable* table, int row, const QString& key)
{
    const QRect button = table->actionRect(row, key);
    if (button.isEmpty())
        return false;
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, button.center());
    return true;
}

// A cell, away from its buttons.
inline void clickCell(RecordTable* table, int row, int column)
{
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, table->cellRect(row, column).center());
}

} // namespace qv::test
