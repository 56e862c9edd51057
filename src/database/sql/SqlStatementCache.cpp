/*
 * Judges a statement by its first word alone, letter case ignored: leading blanks are skipped, so
 * " create table t" gives true, while "CREATED" or an empty text gives false.
 */
#include "database/sql/SqlStatementCache.h"

#include <cctype>

namespace quarn {

bool SqlChangesSchema(std::string_view sql) {
  std::size_t at = 0;
  while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at]))) ++at;
  std::size_t end = at;
  while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end]))) ++end;
  std::string word;
  for (std::size_t i = at; i < end; ++i) word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i])));
  return word == "CREATE" || word == "ALTER" || word == "DROP";
}

}  // namespace quarn
