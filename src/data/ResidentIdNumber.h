#pragma once

#include <QChar>
#include <QDate>
#include <QString>

// A resident identity card number (身份证号码) as a clerk types it, and what is wrong with it.
//
// An 18-character number holds a province code (its first two digits), a birth date (digits 7 to
// 14), a sequence number whose last digit is odd for a man, and a check character computed from
// the 17 digits before it (ISO 7064 MOD 11-2, 0-9 or X). The 15-digit numbers issued before 1999
// hold the birth date's year in two digits (digits 7 to 12, of the 1900s) and no check character.
//
// A number is kept in one form, in which it is stored and compared: the text as typed without its
// blanks, an 18-character number's last character in upper case.
class ResidentIdNumber
{
public:
    enum class Fault
    {
        None, // a valid number
        Empty, // nothing typed; the field may stay empty
        Characters, // something other than digits, or an X elsewhere than at the end
        FullWidthDigits, // digits typed in full width
        Length,
        Province,
        NoSuchDate,
        DateInFuture,
        DateBefore1900,
        CheckCharacter
    };

    // The form a number is stored and compared in.
    static QString normalized(const QString &typed);
    // Checks the typed number; `today` is the last birth date that is not in the future.
    static ResidentIdNumber check(const QString &typed, const QDate &today = QDate::currentDate());

    // The number in its stored form.
    const QString &number() const { return m_number; }
    Fault fault() const { return m_fault; }
    bool isValid() const { return m_fault == Fault::None; }
    bool isEmpty() const { return m_fault == Fault::Empty; }
    // Whether the text has the shape of an ID number (15 or 18 digits, an X last), valid or not:
    // another employee holding the same text holds the same number. A text of another shape
    // ("无", "见复印件") is not compared.
    bool hasNumberShape() const;

    // What is wrong, in the program's words; empty for a valid or an empty number.
    QString problem() const;
    // The same in a few words, for the narrow margin beside the editor's field.
    QString briefProblem() const;

    // For a valid number: the birth date and "男" or "女".
    QDate birthDate() const { return m_birthDate; }
    QString sex() const;
    // The check character the first 17 digits call for (an 18-digit number whose fault is its
    // province, its date or its check character); null otherwise.
    QChar expectedCheckCharacter() const { return m_expectedCheck; }

    // The check character of 17 digits.
    static QChar checkCharacter(QStringView seventeenDigits);
    // Whether the two digits are a province's code (a province, autonomous region, municipality,
    // or Hong Kong, Macao and Taiwan, whose residents' residence permits carry 81, 82 and 83).
    static bool isProvinceCode(QStringView twoDigits);

private:
    QString m_number;
    Fault m_fault = Fault::Empty;
    QDate m_birthDate;
    bool m_male = false;
    QChar m_expectedCheck;
    // The date's digits as they stand in the number, for the message about them.
    QString m_dateDigits;
};
