; OZO Vantrel Guitar - the Windows installer of the VST3 plug-in (NSIS 3).
; SPDX-License-Identifier: GPL-3.0-or-later
;
; Built by scripts/windows-installer.sh, which runs makensis inside its work
; folder (-NOCD) with bundle/ (the built "OZO Vantrel Guitar.vst3"),
; bundle-files.nsh, LICENSE.txt and ozo-vantrel-guitar.ico there, and defines
; OZO_VERSION (1.2.3) and OZO_OUT_FILE.
;
; What it puts on the machine, and all that the uninstaller takes away:
;   %CommonProgramFiles%\VST3\OZO Vantrel Guitar.vst3   the plug-in, where hosts look
;   %ProgramFiles%\Halvesk\OZO Vantrel Guitar\          Uninstall.exe and the icon
;   HKLM\...\Uninstall\OZO Vantrel Guitar               the installed-programs entry
; and the VST3 folder itself when there was none before.

!ifdef OZO_VERSION & OZO_OUT_FILE
!else
    !error "OZO_VERSION and OZO_OUT_FILE must be defined (scripts/windows-installer.sh does)"
!endif

; A 64-bit installer: it sees the 64-bit file system and registry as they
; are, with no WOW64 redirection to undo.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true
AllowSkipFiles off

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define OZO_PRODUCT "OZO Vantrel Guitar"
!define OZO_COMPANY "Halvesk"
!define OZO_VST3_FOLDER "$COMMONFILES64\VST3"
!define OZO_BUNDLE "${OZO_VST3_FOLDER}\${OZO_PRODUCT}.vst3"
!define OZO_COMPANY_FOLDER "$PROGRAMFILES64\${OZO_COMPANY}"
!define OZO_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${OZO_PRODUCT}"
!define OZO_UNINSTALLER "Uninstall.exe"
!define OZO_ICON "${OZO_PRODUCT}.ico"

!include bundle-files.nsh

Name "${OZO_PRODUCT}"
OutFile "${OZO_OUT_FILE}"
; Where the uninstaller and the icon live; the plug-in's place is fixed by
; the VST3 standard, so there is no folder to choose.
InstallDir "${OZO_COMPANY_FOLDER}\${OZO_PRODUCT}"
BrandingText "${OZO_COMPANY}"

!define MUI_ICON "ozo-vantrel-guitar.ico"
!define MUI_UNICON "ozo-vantrel-guitar.ico"

!define MUI_LICENSEPAGE_TEXT_TOP "${OZO_PRODUCT} is free software under the GNU General Public License:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "The licence gives you the right to use, share and change the plug-in; you need not accept it to install it."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "LICENSE.txt"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${OZO_PRODUCT} ${OZO_VERSION} is in ${OZO_VST3_FOLDER}, where VST3 hosts find it. A host that was open needs to scan its plug-ins again."
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "${OZO_PRODUCT} will be removed: the plug-in from ${OZO_VST3_FOLDER}, and this uninstaller."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${OZO_VERSION}.0"
VIFileVersion "${OZO_VERSION}.0"
VIAddVersionKey ProductName "${OZO_PRODUCT}"
VIAddVersionKey CompanyName "${OZO_COMPANY}"
VIAddVersionKey FileDescription "${OZO_PRODUCT} ${OZO_VERSION} Setup"
VIAddVersionKey FileVersion "${OZO_VERSION}"
VIAddVersionKey ProductVersion "${OZO_VERSION}"
VIAddVersionKey LegalCopyright "Copyright Halvesk. Free software under the GNU GPL, version 3 or later (GPL-3.0-or-later)."

Var madeVst3Folder

Function .onInit
    ; Windows does not start a 64-bit program on 32-bit Windows at all; were
    ; this ever built as a 32-bit installer, here is where it would stop.
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${OZO_PRODUCT} is a 64-bit plug-in: it needs 64-bit Windows." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    SetRegView 64
FunctionEnd

; An installed copy, of this version or any other, is taken away first by its
; own uninstaller, which knows its files: nothing of an older bundle stays
; beside the new one, and there is one entry in the installed-programs list.
Function RemovePreviousVersion
    ReadRegStr $0 HKLM "${OZO_UNINSTALL_KEY}" "UninstallString"
    ${If} $0 == ""
        Return
    ${EndIf}
    StrCpy $0 $0 -1 1    ; the value is the path in quotes
    ${GetParent} "$0" $1
    ${IfNot} ${FileExists} "$0"
        Return
    ${EndIf}
    DetailPrint "Removing the installed ${OZO_PRODUCT}..."
    ; _?= makes it run in place and wait, instead of from a copy in TEMP.
    ClearErrors
    ExecWait '"$0" /S _?=$1' $2
    ${If} ${Errors}
    ${OrIf} $2 <> 0
        MessageBox MB_OK|MB_ICONSTOP "The installed ${OZO_PRODUCT} could not be removed. Close every program that uses the plug-in and try again." /SD IDOK
        SetErrorLevel 3
        Abort
    ${EndIf}
    ; Run in place, an uninstaller cannot delete its own file.
    Delete "$0"
    RMDir "$1"
FunctionEnd

Section
    Call RemovePreviousVersion

    StrCpy $madeVst3Folder 0
    ${IfNot} ${FileExists} "${OZO_VST3_FOLDER}\*.*"
        StrCpy $madeVst3Folder 1
    ${EndIf}
    !insertmacro OZO_INSTALL_BUNDLE

    SetOutPath "$INSTDIR"
    File "/oname=${OZO_ICON}" "ozo-vantrel-guitar.ico"
    WriteUninstaller "$INSTDIR\${OZO_UNINSTALLER}"

    ${GetSize} "${OZO_BUNDLE}" "/S=0K" $0 $1 $2
    ${GetSize} "$INSTDIR" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3

    WriteRegStr HKLM "${OZO_UNINSTALL_KEY}" "DisplayName" "${OZO_PRODUCT}"
    WriteRegStr HKLM "${OZO_UNINSTALL_KEY}" "DisplayVersion" "${OZO_VERSION}"
    WriteRegStr HKLM "${OZO_UNINSTALL_KEY}" "Publisher" "${OZO_COMPANY}"
    WriteRegStr HKLM "${OZO_UNINSTALL_KEY}" "URLInfoAbout" "https://halvesk.com"
    WriteRegStr HKLM "${OZO_UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${OZO_ICON}"
    WriteRegStr HKLM "${OZO_UNINSTALL_KEY}" "InstallLocation" "${OZO_BUNDLE}"
    WriteRegStr HKLM "${OZO_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${OZO_UNINSTALLER}"'
    WriteRegStr HKLM "${OZO_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${OZO_UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${OZO_UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${OZO_UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${OZO_UNINSTALL_KEY}" "NoRepair" 1
    ; Read back by the uninstaller: the VST3 folder goes with us only if we made it.
    WriteRegDWORD HKLM "${OZO_UNINSTALL_KEY}" "MadeVST3Folder" $madeVst3Folder
SectionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section Uninstall
    !insertmacro OZO_REMOVE_BUNDLE
    ReadRegDWORD $0 HKLM "${OZO_UNINSTALL_KEY}" "MadeVST3Folder"
    ${If} $0 = 1
        RMDir "${OZO_VST3_FOLDER}"    ; only if no other plug-in is in it
    ${EndIf}
    Delete "$INSTDIR\${OZO_ICON}"
    Delete "$INSTDIR\${OZO_UNINSTALLER}"
    RMDir "$INSTDIR"
    RMDir "${OZO_COMPANY_FOLDER}"
    DeleteRegKey HKLM "${OZO_UNINSTALL_KEY}"
SectionEnd
