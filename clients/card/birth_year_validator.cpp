#include "birth_year_validator.h"

#include "clients/core/birth_year_rules.h"

QValidator::State CBirthYearValidator::validate(QString& input, int& pos) const {
    const CBirthYearInput read = ReadBirthYearInput(input, false);
    switch (read.kind) {
    case EBirthYearInput::Invalid:
        return Invalid;
    case EBirthYearInput::Partial:
        return Intermediate;
    case EBirthYearInput::Date:
        input = read.text;
        pos = int(input.size());
        return Acceptable;
    case EBirthYearInput::Empty:
    case EBirthYearInput::Year:
        break;
    }
    return Acceptable;
}
