#pragma once

#include <QString>

#include <optional>

class Session;
class PersonListView;

// What the two employee lists do alike with their ticked rows.
namespace PersonRowActions {

// Deletes the employees of all ticked rows with one statement, once the user has confirmed.
// false when nothing was ticked (the user is told) or the user said No; nothing changed then.
bool deleteTicked(const PersonListView &list, const Session &session);
// What the message panel says once the ticked rows are gone.
QString deletedText();

// The id of the topmost ticked row; without a ticked row the user is told and there is none.
std::optional<int> tickedForUpdate(const PersonListView &list);

} // namespace PersonRowActions
