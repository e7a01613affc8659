#pragma once

// Which program builds a preferences page; some pages offer more in the main application.
enum AppType : int
{
    PlayerApplication = 0,
    MainApplication = 1
};
