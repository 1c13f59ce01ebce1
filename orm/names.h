// Names of records, columns and tables derived from schema names.
#ifndef KESTRUN_ORM_NAMES_H_
#define KESTRUN_ORM_NAMES_H_

#include <string>
#include <string_view>

namespace kestrun::orm {

// The record field of a message field: the first letter and every letter
// after an underscore upper-cased, the underscores removed
// ("map_pbstream_md5" gives "MapPbstreamMd5"; "PBStreamAddr" stays).
std::string RecordFieldName(std::string_view field);

// The column of a record field: common initialisms (scanned left to right,
// the first listed one that matches at a position) keep only their first
// letter upper-case, then every upper-case letter is lower-cased, with an
// underscore before those that start a word ("ZoneID" gives "zone_id",
// "PBStreamAddr" gives "pb_stream_addr").
std::string ColumnName(std::string_view record_field);

// The table of an entity: its name by the column rule, in plural form
// ("ZoneInfo" gives "zone_infos"); a last word "data" or a name that is
// already plural stays as it is.
std::string TableName(std::string_view entity);

}  // namespace kestrun::orm

#endif  // KESTRUN_ORM_NAMES_H_
