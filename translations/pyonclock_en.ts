<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>pyon::Form2</name>
    <message>
        <source>終了の確認</source>
        <translation>Confirm exit</translation>
    </message>
    <message>
        <source>終了してもよろしいですか？</source>
        <translation>Do you want to exit the clock?</translation>
    </message>
    <message>
        <source>はい(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>いいえ(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>ぴょんぴょん時計の設定</source>
        <translation>PyonClock Settings</translation>
    </message>
    <message>
        <source>WAVの設定</source>
        <translation>Sound (WAV)</translation>
    </message>
    <message>
        <source>標準の音を使う</source>
        <translation>Default sound</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>アラームは使わない</source>
        <translation>No alarm</translation>
    </message>
    <message>
        <source>時報は使わない</source>
        <translation>No hourly chime</translation>
    </message>
    <message>
        <source>アラームの時間設定</source>
        <translation>Alarm time</translation>
    </message>
    <message>
        <source>時</source>
        <translation>h</translation>
    </message>
    <message>
        <source>分</source>
        <translation>m</translation>
    </message>
    <message>
        <source>アラームの回数</source>
        <translation>Alarm rings</translation>
    </message>
    <message>
        <source>ダンス関連設定</source>
        <translation>Dance settings</translation>
    </message>
    <message>
        <source>ダンスをランダムに変える</source>
        <translation>Change dance at random</translation>
    </message>
    <message>
        <source>変更時間</source>
        <translation>Every</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>時計の形</source>
        <translation>Clock face</translation>
    </message>
    <message>
        <source>丸</source>
        <translation>Round</translation>
    </message>
    <message>
        <source>四角</source>
        <translation>Square</translation>
    </message>
    <message>
        <source>デジタル</source>
        <translation>Digital</translation>
    </message>
    <message>
        <source>『きらきらTHEぴょんぴょん』と連動する</source>
        <translation>Link with &quot;KiraKira THE PyonPyon&quot;</translation>
    </message>
    <message>
        <source>ふわっふわりんTHEぴょんぴょん &amp;&amp;&#x3000;ぴょんぴょんマウスと連動する</source>
        <translation>Link with Fuwaffuwarin THE PyonPyon &amp;&amp; PyonPyon Mouse</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>デジタル時計は使わない</source>
        <translation>No caption-bar clock</translation>
    </message>
    <message>
        <source>シリアルポート使用時はしゃべらない</source>
        <translation>Silent while serial port in use</translation>
    </message>
    <message>
        <source>常に前面表示する</source>
        <translation>Always on top</translation>
    </message>
    <message>
        <source>ぴょんぴょん時計
Version 1.43</source>
        <translation>PyonClock
Version 1.43</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>踊り設定(&amp;D)</source>
        <translation>&amp;Dance file...</translation>
    </message>
    <message>
        <source>設定を保存(&amp;S)</source>
        <translation>&amp;Save settings</translation>
    </message>
    <message>
        <source>戻る(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>場所を保存(&amp;P)</source>
        <translation>Save &amp;place</translation>
    </message>
    <message>
        <source>時計を終了(&amp;E)</source>
        <translation>&amp;Exit clock</translation>
    </message>
    <message>
        <source>ぴょんぴょん時計のヘルプ</source>
        <translation>PyonClock Help</translation>
    </message>
    <message>
        <source>ヘルプファイルが読めないよ
%1</source>
        <translation>Cannot read the help file
%1</translation>
    </message>
    <message>
        <source>ぴょんぴょんより</source>
        <translation>PyonClock</translation>
    </message>
    <message>
        <source>ふわっふわりんTHEぴょんぴょん &amp; ぴょんぴょんマウスが起動されていないと設定できないよ</source>
        <translation>Fuwaffuwarin THE PyonPyon &amp; PyonPyon Mouse must be running to be set up</translation>
    </message>
    <message>
        <source>設定をファイルに書き込めなかったよ
今の設定は時計を終了するまで使えるけど、次に起動したときは元に戻るよ
%1</source>
        <translation>Could not write the settings to the file
The new settings hold until the clock exits, but at the next start the old ones are back
%1</translation>
    </message>
</context>
<context>
    <name>pyon::Form3</name>
    <message>
        <source>ウェーブファイルの選択</source>
        <translation>Choose a Wave File</translation>
    </message>
    <message>
        <source>鳴らしてみる</source>
        <translation>Play it</translation>
    </message>
    <message>
        <source>戻る</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>決定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>指定されたファイルが見つからないよ。</source>
        <translation>The file you named cannot be found.</translation>
    </message>
    <message>
        <source>ファイルがないよ</source>
        <translation>No such file</translation>
    </message>
</context>
<context>
    <name>pyon::Form4</name>
    <message>
        <source>ぴょんぴょん時計</source>
        <translation>PyonClock</translation>
    </message>
    <message>
        <source>ダンスファイルの設定</source>
        <translation>Dance File Settings</translation>
    </message>
    <message>
        <source>選択できるダンスファイル</source>
        <translation>Dance files to choose from</translation>
    </message>
    <message>
        <source>設定を保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ダンスエディタを起動</source>
        <translation>Start the dance editor</translation>
    </message>
    <message>
        <source>作成者氏名</source>
        <translation>Author</translation>
    </message>
    <message>
        <source>著作権</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>備考</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <source>ファイルバージョン</source>
        <translation>File version</translation>
    </message>
    <message>
        <source>現在のダンスファイル</source>
        <translation>Current dance file</translation>
    </message>
    <message>
        <source>ファイルが見つかりません。</source>
        <translation>File not found.</translation>
    </message>
    <message>
        <source>ダンスバージョン2.00形式のファイルは再生できません。</source>
        <translation>Files of dance version 2.00 cannot be played.</translation>
    </message>
    <message>
        <source>ダンスファイルが選択されていません。</source>
        <translation>No dance file is selected.</translation>
    </message>
    <message>
        <source>ダンスバージョン2.00形式のファイルが選択されています。1.00形式のダンスファイルを選択してください。</source>
        <translation>The selected file is of dance version 2.00. Please choose a dance file of version 1.00.</translation>
    </message>
</context>
<context>
    <name>pyon::Form5</name>
    <message>
        <source>ふわっふわりん連携設定</source>
        <translation>Fuwaffuwarin Link</translation>
    </message>
    <message>
        <source>動作テスト</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>設定を保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>pyon::SettingsEntries</name>
    <message>
        <source>時間がおかしいよ</source>
        <translation>Check the hour</translation>
    </message>
    <message>
        <source>分がおかしいよ</source>
        <translation>Check the minute</translation>
    </message>
    <message>
        <source>アラームを使う事になってるのに時間が入っていないよ</source>
        <translation>The alarm is on, but no hour is entered</translation>
    </message>
    <message>
        <source>時間は０～２３の範囲にしてね</source>
        <translation>The hour must be from 0 to 23</translation>
    </message>
    <message>
        <source>アラームを使う事になってるのに分が入っていないよ</source>
        <translation>The alarm is on, but no minute is entered</translation>
    </message>
    <message>
        <source>時間は０～５９の範囲にしてね</source>
        <translation>The minute must be from 0 to 59</translation>
    </message>
</context>
<context>
    <name>pyonedit::DanceEditor</name>
    <message>
        <source>ポーズの挿入</source>
        <translation>insert pose</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>delete</translation>
    </message>
    <message>
        <source>複製</source>
        <translation>duplicate</translation>
    </message>
    <message>
        <source>移動</source>
        <translation>move</translation>
    </message>
    <message>
        <source>%1回くり返し</source>
        <translation>repeat %1 times</translation>
    </message>
    <message>
        <source>ポーズの変更</source>
        <translation>change pose</translation>
    </message>
    <message>
        <source>作成者氏名</source>
        <translation>author</translation>
    </message>
    <message>
        <source>著作権</source>
        <translation>copyright</translation>
    </message>
    <message>
        <source>備考</source>
        <translation>remarks</translation>
    </message>
    <message>
        <source>絵のファイル</source>
        <translation>picture file</translation>
    </message>
</context>
<context>
    <name>pyonedit::DanceFile</name>
    <message>
        <source>改行は書けません。</source>
        <translation>Line breaks cannot be written.</translation>
    </message>
    <message>
        <source>「%1」はShift-JISにない文字です。</source>
        <translation>&quot;%1&quot; is not a character of Shift-JIS.</translation>
    </message>
    <message>
        <source>Shift-JISにない文字があります。</source>
        <translation>It holds characters Shift-JIS lacks.</translation>
    </message>
    <message>
        <source>%1バイトまでです（いま%2バイト）。</source>
        <translation>At most %1 bytes (now %2).</translation>
    </message>
    <message>
        <source>「,」や前後の空白と「&quot;」は一緒に書けません。</source>
        <translation>A &quot; cannot be written together with a comma or blanks at either end.</translation>
    </message>
    <message>
        <source>フォルダを含まない名前にしてください。</source>
        <translation>Give a name without a folder.</translation>
    </message>
    <message>
        <source>%1バイトまでです。</source>
        <translation>At most %1 bytes.</translation>
    </message>
    <message>
        <source>ファイルが空です。新しいダンスとして開きます。</source>
        <translation>The file is empty. It opens as a new dance.</translation>
    </message>
    <message>
        <source>ファイルが見出しの途中で終わっています。</source>
        <translation>The file ends inside its header.</translation>
    </message>
    <message>
        <source>見出しにShift-JISとして読めないバイトがあります。</source>
        <translation>The header holds bytes that do not read as Shift-JIS.</translation>
    </message>
    <message>
        <source>見出しの改行を空白にしました。</source>
        <translation>Line breaks in the header became blanks.</translation>
    </message>
    <message>
        <source>絵のファイル名がありません。PYONDATA.BMPを使います。</source>
        <translation>No picture file is named. PYONDATA.BMP is used.</translation>
    </message>
    <message>
        <source>%1番目の数「%2」が大きすぎます。その前までを開きます。</source>
        <translation>Number %1 (&quot;%2&quot;) is too large. What comes before it is opened.</translation>
    </message>
    <message>
        <source>ポーズ番号が%1個を超えています。最初の%1個を開きます。</source>
        <translation>More than %1 pose numbers. The first %1 are opened.</translation>
    </message>
    <message>
        <source>数でない項目を%1個とばしました。</source>
        <translation>Items skipped that are not numbers: %1.</translation>
    </message>
    <message>
        <source>0から19でないポーズ番号を%1個とばしました。</source>
        <translation>Pose numbers skipped outside 0 to 19: %1.</translation>
    </message>
    <message>
        <source>作成者氏名</source>
        <translation>Author</translation>
    </message>
    <message>
        <source>著作権</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>備考</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>絵のファイル名：%1</source>
        <translation>Picture file name: %1</translation>
    </message>
    <message>
        <source>ポーズは%1個までです（いま%2個）。</source>
        <translation>At most %1 poses (now %2).</translation>
    </message>
    <message>
        <source>%1番目のポーズ番号が0から19ではありません。</source>
        <translation>The pose of step %1 is not from 0 to 19.</translation>
    </message>
    <message>
        <source>時計がこの内容を違うように読んでしまうため、書けません。</source>
        <translation>Cannot be written: the clock would read it otherwise.</translation>
    </message>
    <message>
        <source>「%1」に書けません：%2</source>
        <translation>Cannot write &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>pyonedit::EditorWindow</name>
    <message>
        <source>ぴょんぴょんダンスエディタ</source>
        <translation>PyonClock Dance Editor</translation>
    </message>
    <message>
        <source>%1/%2バイト</source>
        <translation>%1/%2 bytes</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>新規作成(&amp;N)</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>開く(&amp;O)...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>上書き保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;A)...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>末尾に追加(&amp;A)</source>
        <translation>&amp;Add at the end</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>add</translation>
    </message>
    <message>
        <source>選択の前に挿入(&amp;I)</source>
        <translation>&amp;Insert before the selection</translation>
    </message>
    <message>
        <source>挿入</source>
        <translation>insert</translation>
    </message>
    <message>
        <source>選択をこのポーズにする(&amp;P)</source>
        <translation>Set the selection to this &amp;pose</translation>
    </message>
    <message>
        <source>ポーズの変更</source>
        <translation>change the pose</translation>
    </message>
    <message>
        <source>削除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>delete</translation>
    </message>
    <message>
        <source>複製(&amp;C)</source>
        <translation>Dupli&amp;cate</translation>
    </message>
    <message>
        <source>複製</source>
        <translation>duplicate</translation>
    </message>
    <message>
        <source>左へ移動(&amp;L)</source>
        <translation>Move &amp;left</translation>
    </message>
    <message>
        <source>移動</source>
        <translation>move</translation>
    </message>
    <message>
        <source>右へ移動(&amp;G)</source>
        <translation>Move ri&amp;ght</translation>
    </message>
    <message>
        <source>くり返し(&amp;T)...</source>
        <translation>Repea&amp;t...</translation>
    </message>
    <message>
        <source>くり返し</source>
        <translation>repeat</translation>
    </message>
    <message>
        <source>選んだ%1コマを何回くり返しますか。</source>
        <translation>How many times shall the chosen steps (%1) repeat?</translation>
    </message>
    <message>
        <source>すべて選択(&amp;S)</source>
        <translation>&amp;Select all</translation>
    </message>
    <message>
        <source>再生(&amp;P)</source>
        <translation>&amp;Play</translation>
    </message>
    <message>
        <source>コマ送り(&amp;S)</source>
        <translation>&amp;Step</translation>
    </message>
    <message>
        <source>最初から(&amp;B)</source>
        <translation>From the &amp;beginning</translation>
    </message>
    <message>
        <source>選択をくり返し再生(&amp;L)</source>
        <translation>&amp;Loop the selection</translation>
    </message>
    <message>
        <source>丸い時計(&amp;1)</source>
        <translation>&amp;1 Round clock</translation>
    </message>
    <message>
        <source>四角い時計(&amp;2)</source>
        <translation>&amp;2 Square clock</translation>
    </message>
    <message>
        <source>デジタル時計(&amp;3)</source>
        <translation>&amp;3 Digital clock</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>%1
バージョン %2
ぴょんぴょん時計のダンスファイルを作ります。</source>
        <translation>%1
Version %2
Makes dance files for PyonClock.</translation>
    </message>
    <message>
        <source>ダンスファイルの見出し</source>
        <translation>Dance file header</translation>
    </message>
    <message>
        <source>作成者氏名</source>
        <translation>Author</translation>
    </message>
    <message>
        <source>著作権</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>備考</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <source>絵のファイル</source>
        <translation>Picture file</translation>
    </message>
    <message>
        <source>ポーズ</source>
        <translation>Poses</translation>
    </message>
    <message>
        <source>ポーズ %1</source>
        <translation>Pose %1</translation>
    </message>
    <message>
        <source>末尾に追加</source>
        <translation>Add at end</translation>
    </message>
    <message>
        <source>前に挿入</source>
        <translation>Insert before</translation>
    </message>
    <message>
        <source>置き換え</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>ダンス（1コマ0.5秒）</source>
        <translation>Dance (a step each 0.5 s)</translation>
    </message>
    <message>
        <source>試し再生</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>丸</source>
        <translation>Round</translation>
    </message>
    <message>
        <source>四角</source>
        <translation>Square</translation>
    </message>
    <message>
        <source>デジタル</source>
        <translation>Digital</translation>
    </message>
    <message>
        <source>針（いまの時刻）</source>
        <translation>Hands (the time now)</translation>
    </message>
    <message>
        <source>再生/一時停止</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>コマ送り</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>最初から</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>選択をくり返す</source>
        <translation>Loop the selection</translation>
    </message>
    <message>
        <source>新しいファイルです。保存すると作られます。</source>
        <translation>A new file. Saving makes it.</translation>
    </message>
    <message>
        <source>「%1」を読み込めません。新しいダンスを始めます。</source>
        <translation>Cannot read &quot;%1&quot;. A new dance begins.</translation>
    </message>
    <message>
        <source>「%1」はダンスバージョン1.00形式のファイルではありません（形式「%2」）。
開けないので、新しいダンスを始めます。</source>
        <translation>&quot;%1&quot; is not a dance file of version 1.00 (version &quot;%2&quot;).
It cannot be opened, so a new dance begins.</translation>
    </message>
    <message>
        <source>「%1」には問題があります。

</source>
        <translation>&quot;%1&quot; has problems.

</translation>
    </message>
    <message>
        <source>

このままでは時計はこのダンスを踊れません。</source>
        <translation>

As it is, the clock cannot dance this dance.</translation>
    </message>
    <message>
        <source>

読めたところまでを開きました。保存すると直ります。</source>
        <translation>

What could be read is open. Saving mends the file.</translation>
    </message>
    <message>
        <source>新しいダンス</source>
        <translation>New dance</translation>
    </message>
    <message>
        <source>（絵なし）</source>
        <translation>(no picture)</translation>
    </message>
    <message>
        <source>絵がないと時計はうさぎを描きません。</source>
        <translation>Without a picture the clock draws no rabbit.</translation>
    </message>
    <message>
        <source>このフォルダに見つかりません。時計はこのダンスを踊れません。</source>
        <translation>Not found in this folder. The clock cannot dance this dance.</translation>
    </message>
    <message>
        <source>大きさが520×325ではありません。</source>
        <translation>The size is not 520 x 325.</translation>
    </message>
    <message>
        <source>%1番目：ポーズ %2</source>
        <translation>Step %1: pose %2</translation>
    </message>
    <message>
        <source>%1 / %2 コマ（%3秒）</source>
        <translation>%1 / %2 steps (%3 s)</translation>
    </message>
    <message>
        <source>ポーズがありません。</source>
        <translation>No poses.</translation>
    </message>
    <message>
        <source>%1番目（0〜%2）&#x3000;ポーズ %3</source>
        <translation>Step %1 (0 to %2)  pose %3</translation>
    </message>
    <message>
        <source>コマを選んでください。</source>
        <translation>Select steps first.</translation>
    </message>
    <message>
        <source>ダンスは%1コマまでです。</source>
        <translation>A dance has at most %1 steps.</translation>
    </message>
    <message>
        <source>端です。</source>
        <translation>Already at the end.</translation>
    </message>
    <message>
        <source>%1できません：%2</source>
        <translation>Cannot %1: %2</translation>
    </message>
    <message>
        <source>変更が保存されていません。保存しますか？</source>
        <translation>The changes are not saved. Save them?</translation>
    </message>
    <message>
        <source>保存する(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>保存しない(&amp;N)</source>
        <translation>Do&amp;n&apos;t save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ダンスファイル (*.DNC *.dnc)</source>
        <translation>Dance files (*.DNC *.dnc)</translation>
    </message>
    <message>
        <source>保存できません。
</source>
        <translation>Cannot save.
</translation>
    </message>
    <message>
        <source>保存しました。</source>
        <translation>Saved.</translation>
    </message>
    <message>
        <source>ダンスエディタのヘルプ</source>
        <translation>Dance Editor Help</translation>
    </message>
    <message>
        <source>ヘルプファイルが読めません。
%1</source>
        <translation>Cannot read the help file.
%1</translation>
    </message>
</context>
</TS>
