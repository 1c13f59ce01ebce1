// Every record of the project's records libraries, from the lists that their
// aggregate headers are generated from (proto/CMakeLists.txt), for the tests
// over all records: a new record schema reaches them without an edit here.
#ifndef KESTRUN_TESTS_RECORDS_CATALOGUE_H_
#define KESTRUN_TESTS_RECORDS_CATALOGUE_H_

#include "kestrun_orm_records_sites_devices.h"
#include "kestrun_orm_records_tasks_reports.h"
#include "orm/testing/record_types.h"

// X(record type, message type) for every record.
#define KESTRUN_RECORDS_EACH_RECORD(X)                \
  KESTRUN_ORM_RECORDS_SITES_DEVICES_EACH_RECORD(X) \
  KESTRUN_ORM_RECORDS_TASKS_REPORTS_EACH_RECORD(X)

// F("<stem>", KESTRUN_ORM_RECORDS_<STEM>) for every schema file of records.
#define KESTRUN_RECORDS_EACH_FILE(F)                \
  KESTRUN_ORM_RECORDS_SITES_DEVICES_EACH_FILE(F) \
  KESTRUN_ORM_RECORDS_TASKS_REPORTS_EACH_FILE(F)

namespace kestrun::records_test {

using AllRecords = orm::testing::RecordTypes<void KESTRUN_RECORDS_EACH_RECORD(KESTRUN_ORM_TESTING_RECORD_TYPE)>;

}  // namespace kestrun::records_test

#endif  // KESTRUN_TESTS_RECORDS_CATALOGUE_H_
