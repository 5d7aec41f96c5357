#pragma once

#include <QAbstractTableModel>
#include <QSet>
#include <QString>

#include <vector>

class DbCursor;

// The rows of an employee list, in the order the list shows them: for every employee only the
// texts of the listed columns, its leaving date, its id and its tick. The id is the tenth column;
// the leaving date is an eleventh only while the list shows it. The texts of all rows lie end to end in one
// buffer, so a long list costs little more than its visible text; nothing else of a row is read.
class PersonListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PersonListModel(QObject *parent = nullptr);

    // Replaces every row by the rows the cursor has left, ordered by name the way Chinese
    // readers expect (pinyin); rows whose names compare equal keep the cursor's order. When
    // reading fails the rows shown stay as they were. The employees of `keepTicked` that are read
    // again stay ticked; every other row starts unticked. Returns the number of rows.
    int fill(DbCursor &rows, const QSet<int> &keepTicked = {});
    void clear();

    // Whether the leaving date is the eleventh column.
    void setShowsLeavingDate(bool shows);
    bool showsLeavingDate() const { return m_showsLeavingDate; }

    // The id the row's tenth column holds.
    int personId(int row) const;
    // Whether the employee of that row has left (the list shows a leaving date).
    bool hasLeft(int row) const;
    bool isChecked(int row) const;
    void setAllChecked(bool checked);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Rows
    {
        QString texts; // every text cell and the leaving date of every row, end to end
        std::vector<quint32> cellEnds; // where each cell ends in texts, row after row as read
        std::vector<int> ids; // by row as read
        std::vector<bool> checked; // by row as read
        std::vector<int> order; // shown row -> row as read

        QString cell(int readRow, int column) const;
    };
    // Reads every remaining row aside, so that a failure leaves the shown rows untouched.
    static Rows read(DbCursor &cursor);
    static void sortByName(Rows &rows);

    int stored(int row) const { return m_rows.order[size_t(row)]; }

    Rows m_rows;
    bool m_showsLeavingDate = false;
};
