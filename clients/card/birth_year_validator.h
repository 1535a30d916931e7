#pragma once
// The keystrokes the birth-year field of the card takes: digits, and the
// dots of a birth date typed in its place. A whole date turns into its year
// as it is completed, so the field never holds a cut date.
#include <QValidator>

class CBirthYearValidator : public QValidator {
    Q_OBJECT
public:
    explicit CBirthYearValidator(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
};
