// The account identity: the installation's account with the maker's service, as configured in
// the installation's settings ("Communication"/"Account Code" and "Account Company"); both may
// be empty. The log-on, the billing records and the service requests carry the code.
#pragma once

#include <string>

// The configured account code; empty when none is configured.
std::string Account_GetCode();

// The account holder's company name; empty when none is configured.
std::string Account_GetCompany();
