#pragma once

#include <QTreeView>

#include <optional>

class DbCursor;
class PersonListModel;

// The employee row layout shared by the list of a department (TLVMyLX) and the search result
// (TLVMobile): a tick box in front of every row, whole-row selection, grid lines, read-only,
// the nine listed columns and the hidden id column as the tenth, and where former staff may be
// listed their leaving date as the eleventh. Rows are kept in name order, compared the way
// Chinese readers expect (pinyin), whatever order the database returned them in.
class PersonListView : public QTreeView
{
    Q_OBJECT
public:
    explicit PersonListView(const QString &objectName, QWidget *parent = nullptr);

    // Replaces every row by the rows the cursor has left; returns the number of rows.
    int fill(DbCursor &rows);
    // The same for another view of the employees listed, as when the user shows former staff
    // too: the employees still listed keep their ticks, and the highlighted one its highlight.
    int refill(DbCursor &rows);
    // Whether the leaving date is shown, as the eleventh column.
    void setShowsLeavingDate(bool shows);
    // Removes every row.
    void clear();

    // The ids of every row, top to bottom, as the list shows them.
    QList<int> shownIds() const;
    // The ids of the ticked rows, top to bottom.
    QList<int> checkedIds() const;
    std::optional<int> firstCheckedId() const;
    // The id of the highlighted row, which a double click opens.
    std::optional<int> highlightedId() const;

    void setAllChecked(bool checked);

signals:
    // A row was double-clicked; carries the id of the highlighted row.
    void rowActivated(int personId);

private:
    void highlight(int personId);

    PersonListModel *m_rows;
};
