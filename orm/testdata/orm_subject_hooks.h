// Conversion hooks of orm_test::HookedSubject, the one test record with hooks.
// They follow a process-wide script that the tests set: each hook notes its
// call with what the value it got holds, and returns its scripted status.
#ifndef KESTRUN_ORM_TESTDATA_ORM_SUBJECT_HOOKS_H_
#define KESTRUN_ORM_TESTDATA_ORM_SUBJECT_HOOKS_H_

#include <string>
#include <vector>

#include "absl/status/status.h"
#include "orm/record.h"
#include "orm/testdata/orm_subject.orm.h"

namespace orm_test {

struct HookScript {
  std::vector<std::string> calls;  // e.g. "BeforeToORM name=''"
  absl::Status before_to_orm;
  absl::Status after_to_orm;
  absl::Status before_to_pb;
  absl::Status after_to_pb;
};

// Reset by every test that converts a HookedSubject.
HookScript& HookedSubjectScript();

}  // namespace orm_test

namespace kestrun::orm {

template <>
struct BeforeToORM<orm_test::HookedSubject> {
  static absl::Status Call(const Context& ctx, orm_test::HookedSubjectORM& record);
};
template <>
struct AfterToORM<orm_test::HookedSubject> {
  static absl::Status Call(const Context& ctx, orm_test::HookedSubjectORM& record);
};
template <>
struct BeforeToPB<orm_test::HookedSubjectORM> {
  static absl::Status Call(const Context& ctx, orm_test::HookedSubject& message);
};
template <>
struct AfterToPB<orm_test::HookedSubjectORM> {
  static absl::Status Call(const Context& ctx, orm_test::HookedSubject& message);
};

}  // namespace kestrun::orm

#endif  // KESTRUN_ORM_TESTDATA_ORM_SUBJECT_HOOKS_H_
