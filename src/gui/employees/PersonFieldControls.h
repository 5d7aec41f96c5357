#pragma once

#include "data/PersonFields.h"

#include <QString>
#include <QVector>

// Where the Person fields appear in the employee windows: the controls of the editor and the
// detail window, the columns of the employee lists and the widths of the import grid. The fields
// themselves, what they hold and how they are captioned, are PersonFields.
namespace PersonFieldControls {

struct Controls
{
    QString editor; // object name of the editor's control
    QString detail; // object name of the detail window's read-only control; BMID's shows the
        // department's name
    int listPosition; // column of the employee lists, -1 when not listed
    int listWidth;
    int gridWidth; // width in the import grid; 0 when not shown, -1 for the default width
};

// The controls of a field of PersonFields::all(), or of the hire date.
const Controls &of(const PersonFields::Field &field);

// The employee row layout of the two employee lists: nine visible columns of fields and, as the
// tenth, the hidden id that every action on a row reads. A list that may show former staff adds
// their leaving date as an eleventh column, after the id, so the id stays where it always was.
struct ListColumn
{
    QString caption;
    QString column;
    int width;
    bool isDate;
};
// The ten columns every employee list has.
const QVector<ListColumn> &listColumns();
// The hidden tenth column carrying Person.id.
int listIdColumn();
// The eleventh column, shown only where former staff may be listed: empty for the staff at work.
const ListColumn &listLeavingDate();
int listLeavingDateColumn();

} // namespace PersonFieldControls
