#pragma once
// The program's version: the about box, the start-up picture, the module
// record and Qt's application version all show this one.
inline constexpr char kKeldaVersion[] = "2.0.1.14042";
// The build kind that the application's version text names after the
// version (the about box, which speaks Russian, shows the version alone).
inline constexpr char kKeldaBuild[] = "Release";
