// Column metadata of a database record.
#ifndef KESTRUN_ORM_RECORD_H_
#define KESTRUN_ORM_RECORD_H_

#include <string_view>

namespace kestrun::orm {

struct Column {
  std::string_view field;          // record field name, e.g. "CustomerId"
  std::string_view name;           // column name, e.g. "customer_id"
  std::string_view type;           // SQL type text (MySQL 8): "binary(16)", "longtext", "text", "int", "bigint",
                                   // "float", "boolean", "bytea", "datetime(6)", "blob", "tinyblob"
  std::string_view default_value;  // e.g. "(UUID_TO_BIN(UUID()))"; empty when none
  std::string_view index;          // e.g. "idx_customer_id"; empty when none
  bool primary_key = false;
  bool auto_increment = false;
  bool nullable = false;
};

}  // namespace kestrun::orm

#endif  // KESTRUN_ORM_RECORD_H_
