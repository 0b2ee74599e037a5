#pragma once
// The folders of the downloaded updates: "Updates/<product>/" below the tool's folder holds
// a product's downloaded programs, each with its digest file ("<file>.sha256"). A program
// and its digest are replaced as one: a new download is put together in a staging folder
// beside the product's folder (with the folder's other files linked in), and the staging
// folder then takes the product folder's name in one exchange of the two names. So at
// every moment the product's folder holds either the earlier pair or the new one. Where the
// file system cannot exchange two names, the product's folder is moved aside first and
// the start of the tool finishes a switch that a crash cut in two.
#include <functional>
#include <string>

namespace svc {

// "<tool's folder>/Updates/<the product's folder name>", as the folder is found on disk
// (its name matched without case) when it is there.
std::string ProductUpdateFolder(const std::string& productName);

// The folder a new download for a product's folder is put together in: beside it, under a
// name no product's folder can have.
std::string UpdateStagingFolder(const std::string& productFolder);

// Puts the program `fileName`, downloaded into the staging folder and found to have the
// digest `sha256`, in place: writes its digest file, makes it executable, links the
// product folder's other files in and switches the staging folder in for the product's
// folder. False when a step failed: the product's folder is then as it was. The staging
// folder is gone either way.
bool InstallStagedUpdate(const std::string& productFolder, const std::string& fileName, const std::string& sha256);

// Removes the staging folder of a download that did not arrive.
void DiscardStagedUpdate(const std::string& productFolder);

// At the tool's start: finishes a switch a crash cut in two, and removes every staging
// folder and every part of a download left in the products' folders.
void ClearUpdateLeftovers();

// Tests: called at each step of InstallStagedUpdate ("digest": the digest file written;
// "carried": the other files linked in; "switched": the staging folder took the product
// folder's name; "aside": the product's folder moved aside, when names are not exchanged),
// and whether the file system's exchange of two names is used (true by default).
void SetUpdateStepHook(std::function<void(const std::string& step)> hook);
void SetUpdateNameExchange(bool use);

} // namespace svc
