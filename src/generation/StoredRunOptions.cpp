#include "generation/StoredRunOptions.h"

#include "options/OptionsRecord.h"

namespace kestrova::modGenerateData
{

using namespace Qt::StringLiterals;

namespace
{

//! A fill character of one character; a blank for none.
QString firstOrBlank(const QString &text)
{
    return text.isEmpty() ? u" "_s : text.left(1);
}

//! The options a run copies at its start, as the run's own state holds them.
void copyOptions(RunOptions &options, const optionsRecord::StoredOptions &o)
{
    options.startDate = o.defaultStartDate;
    options.startTime = o.defaultStartTime;
    options.startTimestamp = o.defaultStartTimestamp;
    options.tooLargeString = o.valueTooLargeString;
    options.tooLargeNumber = o.valueTooLargeNumber;
    options.fillCharacter = firstOrBlank(o.fillCharacter);
    options.fillDigit = firstOrBlank(o.fillDigit);
    options.outDatePattern = o.outputDatePattern;
    options.outTimePattern = o.outputTimePattern;
    options.outTimestampPattern = o.outputTimestampPattern;
    options.inDatePattern = o.inputDatePattern;
    options.inTimePattern = o.inputTimePattern;
    options.inTimestampPattern = o.inputTimestampPattern;
    options.yy2000Pivot = o.yy2000Conversion;
    options.commitPoint = o.commitPoint;
    for (int k = 0; k < ValueKindCount; ++k) {
        const optionsRecord::KindQuoting quoting = o.quotingByKind.value(kindLetter(ValueKind(k)));
        options.inQuotes[size_t(k)] = quoting.inputInQuotes;
        options.outQuoteCode[size_t(k)] = quoting.outputCode;
        options.outQuoteChar[size_t(k)] = quoting.outputChar;
    }
    options.sqlHeaderFile = o.sqlHeaderFile;
    options.inputFileDelimiter = o.inputFileDelimiter;
    options.outputFileDelimiter = o.outputFileDelimiter;
}

} // namespace

void ReadRunOptions(RunOptions &options)
{
    const optionsRecord::StoredOptions stored = optionsRecord::ReadStoredOptions();
    if (stored.stored) {
        copyOptions(options, stored);
    }
}

} // namespace kestrova::modGenerateData
