// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/structure.h"

#include "smbios/decimal_text.h"

namespace tavik {

// Builds the text from the fields its kind uses. For example, BeyondTable at offset 32 with length
// 20 gives "Structure at offset 32 with length 20 extends beyond SMBIOS".
std::string StructureError::text() const {
  std::string out;
  switch (kind) {
    case Kind::BeyondTable:
      out = "Structure at offset ";
      append_decimal(out, offset);
      out += " with length ";
      append_decimal(out, length);
      out += " extends beyond SMBIOS";
      break;
    case Kind::StringsUnterminated:
      out = "Structure at offset ";
      append_decimal(out, offset);
      out += " with unterminated strings";
      break;
    // The handle and the string number are written in decimal, through append_decimal.
    case Kind::BadStringNumber:
      out = "Structure ";
      out += kind_name;
      out += " with handle ";
      append_decimal(out, handle);
      out += " has invalid string index ";
      append_decimal(out, string_number);
      break;
  }
  // An out-of-range kind value matches no case and yields an empty text.
  return out;
}

}  // namespace tavik
