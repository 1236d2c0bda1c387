#pragma once
// "Today" comes from here, so that locking of older documents and fiscal-year checks are testable.
#include <QDate>
#include <QDateTime>

namespace vorta {

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime t) : m_now(std::move(t)) {}
    explicit FixedClock(QDate d) : m_now(d, QTime(10, 0)) {}
    QDateTime now() const override { return m_now; }
    void set(QDateTime t) { m_now = std::move(t); }

private:
    QDateTime m_now;
};

// The moment of a document or settlement (DATETIME_PIECE): its day `day` at the clock's time of day,
// to the second. The balances at a moment place every document and settlement by it, so each writer of
// one, entered by hand or made from other documents, stamps it through here.
inline QDateTime documentMoment(const QDate& day, const Clock& clock)
{
    const QTime now = clock.now().time();
    return QDateTime(day, QTime(now.hour(), now.minute(), now.second()));
}

} // namespace vorta
