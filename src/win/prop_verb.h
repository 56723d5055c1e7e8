// The "Verbinden" page: joins a second layout onto the current one. Its "Anlage1:" field is
// the layout every page works on.
#pragma once

#include "pages/join_page.h"
#include "win/prop_page.h"

namespace nahtstein::win {

class CPropVerb final : public CPropPage {
 public:
  explicit CPropVerb(const PageContext& context);
  const JoinFields& fields() const { return fields_; }
  // Makes the file (UTF-8) Anlage1, the layout every page works on.
  void OpenLayout(const std::string& path);
  // "Anlage1:" offers the recent layouts as the user types (false where the shell has no
  // autocompletion).
  bool RecentOffered() const { return recentOffered_; }

 protected:
  void OnInit() override;
  bool UpdateFields() override;
  PageResult PageOperation() override;
  bool OnCommand(int id, int code) override;

 private:
  void ShowFields();
  void Browse(int id);

  JoinFields fields_;
  bool showing_ = false;  // the page sets its own controls
  bool recentOffered_ = false;
};

}  // namespace nahtstein::win
