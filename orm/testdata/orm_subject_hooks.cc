/*
 * Implements the four conversion hooks of HookedSubject. Each hook appends a line naming itself
 * and the name it sees to the shared script's calls. It then returns the status that the test put
 * in the script for that hook.
 */
#include "orm/testdata/orm_subject_hooks.h"

#include "absl/strings/str_format.h"

namespace orm_test {

HookScript& HookedSubjectScript() {
  // Built on first use and never deleted, so the script stays usable for the whole process
  // whatever order static objects are destroyed in.
  static HookScript* script = new HookScript();
  return *script;
}

}  // namespace orm_test

namespace kestrun::orm {
namespace {

// Records a call such as "AfterToPB name='ada'" and passes result back unchanged, so a hook's
// outcome comes only from the script.
absl::Status Note(std::string_view hook, const std::string& name, const absl::Status& result) {
  orm_test::HookedSubjectScript().calls.push_back(absl::StrFormat("%s name='%s'", hook, name));
  return result;
}

}  // namespace

absl::Status BeforeToORM<orm_test::HookedSubject>::Call(const Context&, orm_test::HookedSubjectORM& record) {
  return Note("BeforeToORM", record.Name, orm_test::HookedSubjectScript().before_to_orm);
}

absl::Status AfterToORM<orm_test::HookedSubject>::Call(const Context&, orm_test::HookedSubjectORM& record) {
  return Note("AfterToORM", record.Name, orm_test::HookedSubjectScript().after_to_orm);
}

absl::Status BeforeToPB<orm_test::HookedSubjectORM>::Call(const Context&, orm_test::HookedSubject& message) {
  return Note("BeforeToPB", message.name(), orm_test::HookedSubjectScript().before_to_pb);
}

absl::Status AfterToPB<orm_test::HookedSubjectORM>::Call(const Context&, orm_test::HookedSubject& message) {
  return Note("AfterToPB", message.name(), orm_test::HookedSubjectScript().after_to_pb);
}

}  // namespace kestrun::orm
