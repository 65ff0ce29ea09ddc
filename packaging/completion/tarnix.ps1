# PowerShell completion of tarnix; load it from $PROFILE. The candidates come from
# tarnix itself, from the same table as its parser and help:
# tarnix __complete =CURRENT WORD...
Register-ArgumentCompleter -Native -CommandName tarnix, tarnix.exe -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)
    $before = @($commandAst.CommandElements | Select-Object -Skip 1 |
        Where-Object { $_.Extent.EndOffset -lt $cursorPosition } |
        ForEach-Object { $_.ToString() })
    $candidates = @(& tarnix __complete "=$wordToComplete" @before 2>$null)
    if ($candidates.Count -gt 0 -and $candidates[0] -eq '__files__') {
        Get-ChildItem -Path "$wordToComplete*" -ErrorAction SilentlyContinue | ForEach-Object {
            [System.Management.Automation.CompletionResult]::new($_.Name, $_.Name, 'ProviderItem', $_.Name)
        }
    } else {
        $candidates | ForEach-Object {
            [System.Management.Automation.CompletionResult]::new($_, $_, 'ParameterValue', $_)
        }
    }
}
