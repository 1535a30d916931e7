/*
 * Implements the shared constructor and the translated titles of report fields.
 */
#include "field_base.h"

#include "framework/core/translation.h"
#include "reports/base/core/rep_base_data.h"

// The field name and CSS class are copied as Latin-1 strings. The title, key and prefix are kept
// as pointers, so they must outlive the field.
CRepFieldBase::CRepFieldBase(long id, const char* fieldName, const char* title, const char* key,
                             unsigned flags, const char* css, const char* titlePrefix)
    : m_fieldName(QString::fromLatin1(fieldName)), m_id(id), m_title(title), m_key(key),
      m_flags(flags), m_css(QString::fromLatin1(css)), m_prefix(titlePrefix) {}

QString CRepFieldBase::GetTitle() {
    return QString::fromUtf8(m_prefix) + CxTr()(m_title, m_key);
}

// Translated anew on each call.
QString CRepFieldBase::DuplicationText() {
    return CxTr()("Некоторые поля могут привести к дублированию количества клиентов",
                  "msgDuplicationMayAccured");
}
