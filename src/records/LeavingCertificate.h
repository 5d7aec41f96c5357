#pragma once

#include "Employment.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class Session;

// What a leaving certificate (离职证明) states of one former employee, and its wording.
struct LeavingCertificate
{
    QString organisation;
    QString name;
    QString idNumber;
    QString position;
    QString department;
    QDate hireDate; // of the period that ended; invalid when nobody entered it
    QDate leaveDate;
    QString service; // years of service with the organisation, all periods together
    QDate issued;

    static QString title() { return QStringLiteral("离职证明"); }
    // The paragraphs of the body, in order.
    QStringList body() const;
    // The lines under the body, right-aligned: the organisation, the place for the seal, the date.
    QStringList signature() const;

    // The certificate of an employee who has left, as stored now; nothing when the employee is
    // gone. Raises Refusal when the employee is still at work.
    static std::optional<LeavingCertificate> of(const Session &session, int personId, const QDate &today);
};
