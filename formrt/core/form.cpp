/*
 * Gives a form its host, throwing InvalidProcedureCall while none is set.
 */
#include "formrt/form.h"

namespace formrt {

FormHost& Form::host() const {
  if (host_ == nullptr) {
    throw Error(ErrorCode::InvalidProcedureCall, L"The form is not loaded");
  }
  return *host_;
}

}  // namespace formrt
