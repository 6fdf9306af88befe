#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>

namespace kestrova::modGenerateData
{

//! A short text (a number, a date, a time) put together on the stack and appended to a string in
//! one go. A run makes millions of these; one QString append per character, or one allocation per
//! value, would cost more than the rest of the value together.
class ShortText
{
public:
    static constexpr qsizetype Capacity = 64;

    void add(char16_t c)
    {
        if (m_size < Capacity) {
            m_data[m_size++] = c;
        }
    }
    void add(QStringView text)
    {
        const qsizetype count = std::min(text.size(), Capacity - m_size);
        std::copy_n(text.utf16(), count, m_data + m_size);
        m_size += count;
    }
    //! The number in decimal digits, with leading zeros up to width.
    void addPadded(long long number, int width)
    {
        char16_t digits[24];
        int count = 0;
        const bool negative = number < 0;
        unsigned long long rest = negative ? 0ULL - static_cast<unsigned long long>(number) : number;
        do {
            digits[count++] = char16_t(u'0' + rest % 10);
            rest /= 10;
        } while (rest > 0);
        if (negative) {
            add(u'-');
        }
        for (int i = count; i < width; ++i) {
            add(u'0');
        }
        while (count > 0) {
            add(digits[--count]);
        }
    }
    //! The number as QString::number writes it.
    void addNumber(long long number) { addPadded(number, 1); }

    QStringView view() const { return {m_data, m_size}; }
    qsizetype size() const { return m_size; }
    void clear() { m_size = 0; }

    void appendTo(QString &out) const { out.append(QStringView(m_data, m_size)); }

private:
    char16_t m_data[Capacity];
    qsizetype m_size = 0;
};

//! What a writer that appends to a string makes, as a string of its own: the value-returning form
//! of the writers that a run calls in their appending form.
template <typename Writer> QString textOf(Writer &&write)
{
    QString out;
    write(out);
    return out;
}

} // namespace kestrova::modGenerateData
