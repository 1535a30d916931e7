#include "birth_year_validator.h"

#include "clients/core/birth_year_rules.h"

QValidator::State CBirthYearValidator::validate(QString& input, int& pos) const {
    const CBirthYearInput read = ReadBirthYearInput(input, false);
    // A date on its way stays acceptable to the field: Enter then saves,
    // and the save says at the field what is wrong with it (an unacceptable
    // text would swallow the Enter without a word).
    switch (read.kind) {
    case EBirthYearInput::Invalid:
        return Invalid;
    case EBirthYearInput::Date:
        input = read.text;
        pos = int(input.size());
        return Acceptable;
    case EBirthYearInput::Empty:
    case EBirthYearInput::Year:
    case EBirthYearInput::Partial:
        break;
    }
    return Acceptable;
}
